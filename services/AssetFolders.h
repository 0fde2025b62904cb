#pragma once
// The folders a bare asset name is looked up in, in this order, after the
// name as it stands ("Crate.png" is found as Assets/Textures/Crate.png). The
// asset manager resolves names by it and the level tool checks a level's
// names by it, so the two never disagree on where a file may lie.

inline constexpr const char* kAssetSearchFolders[] = {
    "Assets/Textures/", "Assets/Sounds/", "Assets/Material/", "Assets/Scripts/", "Assets/Shaders/",
};
