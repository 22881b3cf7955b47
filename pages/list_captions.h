#ifndef PAGES_LIST_CAPTIONS_H
#define PAGES_LIST_CAPTIONS_H

#include "explain/list_steps.h"
#include "pages/page_writer.h"

// What the list page says of one program's step, in English and Czech:
// each a function of the step's facts alone.

// The step's caption.
page_caption list_caption(const list_step &s);

// What of the step is derived rather than recorded, or how the recording
// shows it; empty when nothing.
page_caption list_note(const list_step &s);

#endif
