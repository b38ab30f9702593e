// Path syntax, the same on both sides: a path written for either system
// (a batch file's name typed as it was on the other) yields the same name.
#include "platform/platform.h"

// '/' and '\\' are folder separators and a letter with ':' a drive: on
// Windows all three stand in paths; on POSIX a '\\' or a "C:" is a rare
// character in a name and far likelier a Windows path.
const char* WithoutFolder(const char* path) {
  const char* name = path;
  if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':') {
    name = path + 2;
  }
  for (const char* at = name; *at != '\0'; ++at) {
    if (*at == '/' || *at == '\\') name = at + 1;
  }
  return name;
}
