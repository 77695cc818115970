// Package translate is the smallest stand-in for the runtime package that generated
// dictionary files import: it only declares the index type of the constants.
package translate

type TransIndex uint32
