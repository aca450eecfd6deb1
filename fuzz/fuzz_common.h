#pragma once
// What every reader's fuzz target shares: a per-process scratch file for the
// readers that take a path, the rule that bad input may only end in ReadError
// or ReadCancelled, and checks on the table a reader returns.
#include "database/data_base.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace velmora::fuzz {

// A file in /dev/shm (or the temp folder) that belongs to this process and
// ends with `extension`; it is rewritten with `data` on every call and
// removed when the process ends.
const std::filesystem::path &scratchFile(const char *extension, const std::uint8_t *data, std::size_t size);

// VELMORA_FUZZ_VERBOSE set: every run prints its outcome (to reproduce a case).
bool verbose();

// Runs `read`; ReadError and ReadCancelled are the expected ends of bad
// input.  Any other exception is a finding: it is printed and the process
// aborts so that libFuzzer keeps the input.
void expectReadErrorOnly(const char *reader, const std::function<void()> &read);

// Whether `text` is valid UTF-8 (overlong forms, surrogates and code points
// above U+10FFFF are not).
bool isUtf8(std::string_view text);

// Aborts when `text` is not valid UTF-8 (overlong forms, surrogates and
// code points above U+10FFFF count as invalid).
void checkUtf8(std::string_view text, const char *what);

// Builds the selectors' items as the window does after an open, reads every
// stored cell and checks it is UTF-8 and lies inside the grid.
void checkTable(const LoadedTable &loaded, const char *reader, std::size_t inputSize);

// A progress callback that never cancels and aborts when it is told of more
// done than the total.
ReadProgress checkedProgress();

[[noreturn]] void finding(const char *format, ...);

} // namespace velmora::fuzz
