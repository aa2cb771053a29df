// FFGL layer (filled in next).
