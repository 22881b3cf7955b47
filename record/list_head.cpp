// The list programs' head for the runs the tools make of the list module in
// their own process, as the programs' main has it.

#include "sorted_list/sorted_list.h"

list_item *L;
