// A line that shows how far a tool has got. It appears only on a terminal, so that logs hold plain lines.
#pragma once

#include <string_view>

// Draws the line anew, below the messages so far.
void msg_show_progress(std::string_view label, int percent);
// Erases the line, if it is shown. Every message does that first.
void msg_clear_progress();
