#pragma once
// The program's constant texts and build settings.

// Application name, window titles and message-box titles.
inline constexpr char g_productName[] = "Quillmark";
// Shown in the About box.
inline constexpr char g_productVersionText[] = "Quillmark 1.9";
inline constexpr char g_buildText[] = "Build 1.9.25";
// Compared by the update check and appended to the web links.
inline constexpr char g_buildNumber[] = "1925";
// Organisation under which the per-user settings are stored.
inline constexpr char g_organisationName[] = "Tessaray";

// Build settings (CMake cache): the maker's web site and the host asked for
// newer builds (empty: no update check).
#ifndef QUILL_WEB_SITE
#define QUILL_WEB_SITE "https://www.example.org/quillmark/"
#endif
#ifndef QUILL_WEB_DOMAIN
#define QUILL_WEB_DOMAIN "example.org"
#endif
#ifndef QUILL_UPDATE_HOST
#define QUILL_UPDATE_HOST ""
#endif
inline constexpr char g_webSite[] = QUILL_WEB_SITE;
inline constexpr char g_organisationDomain[] = QUILL_WEB_DOMAIN;
inline constexpr char g_updateHost[] = QUILL_UPDATE_HOST;
