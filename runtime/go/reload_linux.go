package translate

import (
	"io/fs"
	"syscall"
	"time"
)

// lockShared takes a shared flock on the directory dir itself, the lock that a zavrin run
// holds exclusively while it writes there, waiting for such a run to end. It returns the
// release, or false when stop closed while it waited. A directory that cannot be opened,
// or a file system without locks, is read unlocked: the load then says what is wrong.
func lockShared(dir string, stop <-chan struct{}) (unlock func(), ok bool) {
	fd, err := syscall.Open(dir, syscall.O_RDONLY|syscall.O_DIRECTORY|syscall.O_CLOEXEC, 0)
	if err != nil {
		return func() {}, true
	}
	release := func() { syscall.Close(fd) } // closing the last descriptor drops the lock
	var retry *time.Timer
	for {
		err := syscall.Flock(fd, syscall.LOCK_SH|syscall.LOCK_NB)
		switch {
		case err == nil:
			return release, true
		case err == syscall.EINTR:
			continue
		case err != syscall.EWOULDBLOCK:
			return release, true
		}
		if retry == nil {
			retry = time.NewTimer(lockRetryInterval)
			defer retry.Stop()
		} else {
			retry.Reset(lockRetryInterval)
		}
		select {
		case <-stop:
			release()
			return nil, false
		case <-retry.C:
		}
	}
}

// fileIdentity gives a file's inode and change time, which a file renamed into place
// changes even when its size and modification time stay the same.
func fileIdentity(info fs.FileInfo) (inode uint64, ctime int64) {
	st, ok := info.Sys().(*syscall.Stat_t)
	if !ok {
		return 0, 0
	}
	return st.Ino, st.Ctim.Nano()
}
