#pragma once
// The author written into the annotations the user makes: the name set in
// the settings under annotationAuthorKey when there is one, else the login
// name, else the home folder's name, else "Unknown". Never empty.

#include <QString>

class QSettings;

inline constexpr char annotationAuthorKey[] = "annotation_author";

// From the application's settings.
QString annotationAuthor();
// From the given settings (tests pass their own file).
QString annotationAuthor(const QSettings& settings);
