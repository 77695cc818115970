//go:build race

package translate

// raceEnabled: the tests run under the race detector, whose memory is not the loader's.
const raceEnabled = true
