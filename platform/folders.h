#pragma once
// The folders the program reads from and writes to. Every folder returned ends with "/".

#include <string>
#include <string_view>

namespace wx {

// The folder of the running program file (symbolic links resolved); the data root lies here. When the
// program file cannot be found, the current folder.
std::string ProgramFolder();

// The user's documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs in $XDG_CONFIG_HOME (else
// $HOME/.config) when it names an existing folder, else $HOME/Documents when it exists, else $HOME, else
// the program folder.
std::string DocumentsFolder();

// The folder below the documents folder where settings, saves and logs go; created with mode 0700 when
// missing. When it cannot be created (or the name is not a plain folder name) the documents folder itself.
std::string UserFolder(std::string_view folderName);

} // namespace wx
