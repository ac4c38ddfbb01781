#pragma once

// Points at which a test can stop the process, to show that a crash at any of them loses
// nothing. Nothing in the program sets the hooks.
namespace norvix::store::testing {

// Inside a pack.
enum class PackStep { TempCreated, BlockWritten, TempSynced, Renamed };

extern void (*packStepHook)(PackStep step);

// Before each system call of the engine that changes a file or a folder (a create, a write, a
// sync, a truncation, a rename, a removal), with the call's name.
extern void (*systemCallHook)(const char* call);

} // namespace norvix::store::testing
