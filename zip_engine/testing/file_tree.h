// Snapshots of folder trees for the interoperability tests: what a peer or the engine
// extracted is compared with the files the archive was made from.
#pragma once

#include <map>
#include <string>

namespace quarnix::zip::testing {

// Relative path ("/"-separated) -> content; a folder is listed as "path/" with empty content.
using FileTree = std::map<std::string, std::string>;

// Every file and folder below `folder`; an empty tree when `folder` does not exist.
FileTree ReadTree(const std::string& folder);

// "" when the trees are equal; otherwise one line per difference, naming the path.
std::string DescribeDifferences(const FileTree& expected, const FileTree& actual);

// Writes the sample tree the tests archive below `folder`: text that deflates well, random
// bytes that do not, an empty file, an empty folder and a nested folder; the larger files
// span several 16384- and 65535-byte blocks. Returns what was written.
FileTree WriteSampleTree(const std::string& folder);

// Deterministic pseudo-random bytes.
std::string RandomBytes(size_t size, unsigned seed);

}  // namespace quarnix::zip::testing
