#pragma once

#include <optional>

// The client's own binary, started with keyringJobOption, does one secure-store job and ends:
//   --keyring-job read KEY     the value on standard output; exit notFound when there is none
//   --keyring-job write KEY    the value read from standard input
//   --keyring-job remove KEY
// The messages go through pipes, never the command line, which other users can read.
namespace KeyringJob {

inline constexpr char option[] = "--keyring-job";

enum Exit : int { done = 0, usage = 2, notFound = 3, failed = 4 };

// What a failed job names as its cause on standard error, when it knows it.
inline constexpr char causeLocked[] = "the keyring is locked";
inline constexpr char causeNoSecretService[] = "no secret service";
inline constexpr char causeNoSessionBus[] = "no session bus";

// Runs the job that the arguments ask for and yields the process's exit code, or nothing when
// they ask for none. Call it first in main, before any application object exists.
std::optional<int> runIfAsked(int argc, char *argv[]);

} // namespace KeyringJob
