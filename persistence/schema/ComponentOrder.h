#pragma once
// The component order a written game object needs: a texture animation
// archives a pointer to its mesh renderer's material, which the mesh renderer
// archives by value, so the mesh renderer must be written first (the other
// way round the library refuses the material as a pointer conflict).

class GameObject;

// Moves the object's mesh renderer just ahead of its texture animation when it
// stands behind it; every other component keeps its place.
void ArrangeComponentsForArchive(GameObject& object);
