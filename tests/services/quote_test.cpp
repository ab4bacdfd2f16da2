/*
 * Checks that Quote wraps text in double quotes and escapes what would not show, while printable
 * UTF-8 stays as it is.
 */
#include <gtest/gtest.h>

#include "services/quote.h"

namespace {

struct QuoteCase {
    std::string In;
    std::string Want;
};

TEST(Quote, ShowsEverySpecialCharacter) {
    // The NUL row passes its length of 5, because a string built from the bare literal would end
    // after "nul".
    const QuoteCase cases[] = {
        {"", R"("")"},
        {"release abc=", R"("release abc=")"},
        {"say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
        {"a\tb\r\n", R"("a\tb\r\n")"},
        {std::string("nul\0x", 5), R"("nul\x00x")"},
        {"\x1b[31m\x7f", R"("\x1b[31m\x7f")"},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},  // printable UTF-8 kept
        {"bad \xff\xc3", R"("bad \xff\xc3")"},                           // not UTF-8
        {"zero\xe2\x80\x8bwidth \xef\xbb\xbf", R"("zero\u200bwidth \ufeff")"},
        {"c1 \xc2\x85", R"("c1 \u0085")"},
    };
    for (const QuoteCase& c : cases) EXPECT_EQ(Quote(c.In), c.Want) << c.Want;
}

}  // namespace
