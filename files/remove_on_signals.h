// Temporary files removed when the process is ended by a signal. Every StagedFile lists its
// temporary file's name here while the file exists; the handlers remove each listed file and
// then end the process as the signal would have.
#pragma once

namespace files {

// Installs handlers for SIGINT, SIGTERM and SIGHUP (a signal ignored at start stays ignored):
// they remove every listed temporary file, then restore the default disposition and raise the
// signal again. For programs with no handlers of their own that stage files on their one
// thread (the simulator, the export).
void remove_staged_files_on_signals();

// The list itself, for StagedFile: a slot for `path` (which must stay valid until it is
// dropped), or -1 when the list is full; drop(-1) does nothing.
int list_temporary(const char* path);
void drop_temporary(int slot);

}  // namespace files
