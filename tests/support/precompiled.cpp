// Owner of the tests' precompiled header (CMakeLists.txt); holds no code.
