café maské µmask ÉMASK
ÿß mask éTÉ µs
 …K k 
