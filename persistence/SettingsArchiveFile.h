#pragma once
// The writer of settings archives that start-up installs on ISerializeable.

class ISerializeable;

// Writes the object's settings archive as ISerializeable::Save describes.
void SaveSettingsArchive(ISerializeable& settings);
