#pragma once

#include <QString>

// The application's folders, after the XDG base directory rules. Read from the environment on every
// call so that tests can point them at a temporary home.
namespace AppPaths {

// $XDG_DATA_HOME/daymosaic (~/.local/share/daymosaic): sync log, templates, avatar, backgrounds,
// local calendar store. Created on demand with access for the owner only (a folder found wider is
// narrowed once); a failure to create it is ignored.
QString appSupportDirectory();

// $XDG_CONFIG_HOME/daymosaic (~/.config/daymosaic): the preferences file. Not created here: the
// preferences store makes it like the data folder when it first saves.
QString configDirectory();

// $XDG_CACHE_HOME/daymosaic (~/.cache/daymosaic): what can be made again from the data, kept to save
// time. Not created here.
QString cacheDirectory();

}  // namespace AppPaths
