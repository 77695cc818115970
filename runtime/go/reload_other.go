//go:build !linux

package translate

import "io/fs"

// lockShared does not lock outside Linux: a reload there does not wait for a zavrin run.
func lockShared(dir string, stop <-chan struct{}) (unlock func(), ok bool) {
	return func() {}, true
}

// fileIdentity gives nothing outside Linux: sizes and modification times tell changes.
func fileIdentity(info fs.FileInfo) (inode uint64, ctime int64) { return 0, 0 }
