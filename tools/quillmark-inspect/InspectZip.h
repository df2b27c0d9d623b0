#pragma once
#include <QStringList>
// The zip command, through the program's own zip reader and writer:
//   zip list ARCHIVE               entry names, one a line, in directory order
//   zip extract ARCHIVE ENTRY      the entry's bytes on standard output
//   zip create ARCHIVE FILE...     an archive of the files, each stored under
//                                  the name given on the command line
// Exit 0 done, 2 the archive cannot be read or written, 3 no such entry, 4 bad
// usage. An entry the reader refuses prints its warning and no bytes.
int inspectZip(const QStringList& args);
