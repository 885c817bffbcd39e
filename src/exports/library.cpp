// The shared library is assembled from the subsystem libraries; this unit only
// gives the linker a source of its own. The exported interface is the union
// of the lists in this folder.
