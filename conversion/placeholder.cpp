// Placeholder until the subsystem's first routine lands.
