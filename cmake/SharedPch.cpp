// Nothing of its own: the translation unit the shared precompiled headers are built with
// (cmake/SosPch.cmake, cmake/SosTest.cmake).
