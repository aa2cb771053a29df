// Headless host (filled in with the plugin loader).
