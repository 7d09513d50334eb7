// Keeps a static library valid while its folder is still empty.
