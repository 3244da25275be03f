#pragma once
// Whole files in and out through C's stdio: the streams library would cost the browser's code tens of kilobytes
// for what these do.

#include <cstddef>
#include <optional>
#include <string>

namespace plat {

// The file's bytes, or none when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);

// Writes the bytes in place of the file's; false when any of them could not be written.
bool write_file(const std::string& path, const void* data, std::size_t size);

}  // namespace plat
