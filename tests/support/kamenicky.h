#ifndef TESTS_SUPPORT_KAMENICKY_H
#define TESTS_SUPPORT_KAMENICKY_H

#include <string>

// The programs' text as a UTF-8 terminal shows it after recode: the
// Kamenický bytes of the letters they use (á, í, ý, ě) in UTF-8, every other
// byte as it is.
std::string kamenicky_to_utf8(const std::string &kamenicky);

#endif
