/* Plain text, not C: mask twice, then once more capitalised. */
mask À¯ mask
Mask
