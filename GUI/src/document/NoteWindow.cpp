/*
 * Keeps one process-wide maker; registering again replaces it, and null turns note windows off.
 */
#include "NoteWindow.h"

namespace {
NoteWindowFactory g_noteWindowFactory = nullptr;
}

void setNoteWindowFactory(NoteWindowFactory factory)
{
    g_noteWindowFactory = factory;
}

NoteWindow* makeNoteWindow(QWidget* parent)
{
    return g_noteWindowFactory ? g_noteWindowFactory(parent) : nullptr;
}
