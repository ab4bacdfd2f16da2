// The process's fonts: the three system interface faces, read by the caller,
// and the compiled-in faces of the visual styles. Lives in pelmar_fonts, the
// library that carries the compiled-in font data.
#pragma once

#include <string>

#include "gfx/text/fonts.h"

// light, regular and semi are the contents of the system's interface font
// files, empty when a file could not be read. One that is empty or does not
// parse is replaced by the compiled-in Inter: Regular for light and regular,
// Medium for semi. A compiled-in font that fails to parse stops the program.
Fonts LoadFonts(std::string light, std::string regular, std::string semi);
