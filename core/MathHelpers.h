#pragma once

#include <string>

#include "platform/dxmath/DirectXMath.h"

// The normal matrix of a world matrix: the transposed inverse of its 3x3 part
// (the translation is dropped first).
XMFLOAT4X4 MatrixInverseTranspose(const XMFLOAT4X4& source);
// The identity matrix in stored form.
XMFLOAT4X4 Matrix4Identity();
// Copies the sixteen floats of src into dst; returns dst.
XMFLOAT4X4& Matrix4Copy(XMFLOAT4X4& dst, const XMFLOAT4X4& src);
// result = a x b in stored-element terms; result must be neither a nor b.
XMFLOAT4X4& Matrix4Multiply(const XMFLOAT4X4& a, XMFLOAT4X4& result, const XMFLOAT4X4& b);
// result = the inverse of m (Gauss-Jordan with partial pivoting in double
// precision), or all zeros when m is singular. m is left unchanged.
XMFLOAT4X4& Matrix4Inverse(const XMFLOAT4X4& m, XMFLOAT4X4& result);
// Scales (x, y, z, w) to unit length; a zero quaternion becomes all zeros.
void QuaternionNormalize(XMFLOAT4& q);
// Erase leading / trailing white space in place; return the same string.
std::string& TrimLeft(std::string& s);
std::string& TrimRight(std::string& s);
