#ifndef PAGES_TREE_CAPTIONS_H
#define PAGES_TREE_CAPTIONS_H

#include "explain/tree_steps.h"
#include "pages/page_writer.h"

// What the tree page says of a step, in English and Czech: each a function
// of the step's facts and the walk's nodes alone.

// The step's caption.
page_caption tree_caption(const traced_walk &walk, const tree_step &s);

// What of the step is derived rather than recorded; empty when nothing.
page_caption tree_note(const traced_walk &walk, const tree_step &s);

// Why print_tree's depth is not shown at the step, or why it is what it is;
// empty when there is nothing to say.
page_caption tree_depth_note(const tree_step &s);

#endif
