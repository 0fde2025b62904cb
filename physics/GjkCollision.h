#pragma once
// The pieces of the convex-polygon test, for tests.

#include "objects/Point4.h"
#include "objects/Vector4.h"
#include "physics/Simplex.h"

class GenericShape;

// (a cross b) cross c, as b (a.c) - a (b.c).
Vector4 TripleProduct(const Vector4& a, const Vector4& b, const Vector4& c);
// The Minkowski-difference support point of a - b along d, w = 1.
Point4 GJKSupport(GenericShape& a, GenericShape& b, const Vector4& d);
// Moves the simplex toward the origin; true once it encloses it.
bool GJKDoSimplex(Simplex& s, Vector4& d);

// Enough for any polygon pair the engine meets; a search that has not
// closed by then is taken as "no overlap".
constexpr int kGJKMaxIterations = 64;
// Whether the two polygons overlap, by at most maxIterations refinements of
// the simplex; false for a shape without support points.
bool GJKIntersect(GenericShape& a, GenericShape& b, int maxIterations);
