// What an installation of the suite is made of, as the uninstaller knows it: the twelve
// components, the two packages and the files each component puts below the installation
// folder. Names compare without regard to case.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace quarnix::uninstaller {

inline constexpr int kComponentCount = 12;

// The fixed order in which the component plan takes the ticked components.
inline constexpr std::array<std::string_view, kComponentCount> kComponents = {
    "QelIMAP4", "QelPOP3", "QelSMTP",     "QelLDAP",           "QelDSN", "QelHTTP",
    "QelDirectory", "QelRegistry", "QelZIP", "QelGraphGenerator", "QelMX", "QelFile"};

enum class Package { kOxbrin, kPellmora };

inline constexpr std::string_view kOxbrinName = "Oxbrin";
inline constexpr std::string_view kPellmoraName = "Pellmora";

// Index into kComponents, or -1 for a name that is none of them.
int ComponentIndex(std::string_view name);
bool IsComponent(std::string_view name, std::string_view component);

// Whether the component belongs to the package (QelSMTP belongs to both).
bool InPackage(Package package, std::string_view component);

// The files of a component, below the installation folder, in the order they are deleted;
// empty for the components that have none.
std::span<const std::string_view> ComponentFiles(std::string_view component);

}  // namespace quarnix::uninstaller
