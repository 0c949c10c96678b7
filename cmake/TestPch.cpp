// Nothing of its own: the translation unit the shared test precompiled headers are built with.
