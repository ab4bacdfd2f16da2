# pelmar_export_headers(TARGET FOLDER): the target makes the headers of
# src/FOLDER, and only those, visible to itself and to whatever links it, as
# "FOLDER/...". Exporting all of src/ instead would let a layer include a
# header of a layer it does not link; each library target gets a directory
# of its own that holds one link, FOLDER -> src/FOLDER.
function(pelmar_export_headers target folder)
  set(_dir ${PROJECT_BINARY_DIR}/exported/${target})
  get_filename_component(_parent ${_dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${_dir}/${folder} SYMBOLIC)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${_dir})
  else()
    target_include_directories(${target} PUBLIC ${_dir})
  endif()
endfunction()
