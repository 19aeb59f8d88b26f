// Placeholder until the game flow lands.
