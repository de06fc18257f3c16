// not a source yet
