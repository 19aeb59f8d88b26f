// Placeholder until the maintenance program lands.
