#pragma once
// The graphics core's diagnostic line. The core links no logging library of
// its own: by default a line goes to stderr, and the application may route
// it elsewhere (its reader log) with graphics_set_log.

using graphics_log_fn = void (*)(const char* message);

// Reports one line. `message` is a fixed text of the core, never file data.
void graphics_log(const char* message);
// Sends later lines to `fn`; null restores the default (stderr).
void graphics_set_log(graphics_log_fn fn);
// Sends later lines to `fn` only when no other function receives them.
void graphics_set_default_log(graphics_log_fn fn);

// Drawings the core cut short at a bound (a path past its cells, a text run
// past its glyphs), counted per thread: a loader compares the count before
// and after a page's content to learn that the page lost part of itself.
void graphics_note_cut();
long long graphics_cut_count();
