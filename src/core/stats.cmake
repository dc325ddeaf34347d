# Run statistics: a library of its own (it sends through the messenger, which builds on the core).
add_subdirectory(stats)
