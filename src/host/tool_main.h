// A tool's `main`. Its code is a library that the tool's program loads and then calls here (launcher/), so that the
// program can start itself again before it loads anything.
#pragma once

extern "C" int palvor_tool_main(int argc, char** argv);
