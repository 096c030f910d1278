/* café ü mask */ mask
üMask ümask maskü
€mask 𝒜mask MASK
Kelvin K sign, long ſs: mask k s
ÉTÉ été µs μs ß
  mask k　
