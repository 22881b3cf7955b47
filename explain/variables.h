#ifndef EXPLAIN_VARIABLES_H
#define EXPLAIN_VARIABLES_H

#include <cstdio>
#include <string>

// A variable of the function whose code a step shows, in its running call,
// derived from the recorded structures: the variables that decide the step,
// as they stand once the step's highlighted lines have run.
struct step_variable {
    std::string name;
    std::string value;          // as code would write it: "→33", "&bvs", "NULL", "+0x1ee0", "2"
    bool indeterminate = false; // after a longjmp: value is ""
};

// A block's offset as a variable's value: "+0x1ee0".
inline std::string offset_value(long offset)
{
    char text[24];
    std::snprintf(text, sizeof text, "+0x%lx", static_cast<unsigned long>(offset));
    return text;
}

#endif
