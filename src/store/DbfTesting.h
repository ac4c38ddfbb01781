#pragma once

// Points inside a pack at which a test can stop the process, to show that a crash at any of
// them leaves one whole table. Nothing in the program sets the hook.
namespace norvix::store::testing {

enum class PackStep { TempCreated, BlockWritten, TempSynced, Renamed };

extern void (*packStepHook)(PackStep step);

} // namespace norvix::store::testing
