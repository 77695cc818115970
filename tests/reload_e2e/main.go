// Command reloade2e renders a reloading catalog without pause while `zavrin -w` recompiles
// it, for HotReload in tests/hot_reload_test.cpp. Every translation of the project it is
// given carries a version marker "@v<n>@"; each batch renders every ID of every language
// from one Catalog() and must find one version throughout. It prints "version <n>" for
// each version it sees first, "mix: …" for a batch with two versions and "error: …" for a
// failed reload, and on SIGINT or SIGTERM its tally; it exits 1 if it saw a mix.
//
//	reloade2e <compiled directory> <default language>
package main

import (
	"fmt"
	"os"
	"os/signal"
	"regexp"
	"strings"
	"sync/atomic"
	"syscall"
	"time"

	"zavrin.dev/translate"
)

var marker = regexp.MustCompile(`@v([0-9]+)@`)

// badID is how the runtime renders an ID beyond the dictionary: the end of the IDs.
const badID = "%!(BADID="

// renderBatch renders every ID of every language of c and returns the versions found, or
// an error naming what has no marker.
func renderBatch(c *translate.Catalog) (map[string]bool, error) {
	versions := map[string]bool{}
	for _, id := range c.Languages() {
		lang, _ := c.Language(id)
		for t := translate.TransIndex(0); ; t++ {
			text := lang.Plural(t, 2, "Ada")
			if strings.HasPrefix(text, badID) {
				break
			}
			found := marker.FindAllStringSubmatch(text, -1)
			if found == nil {
				return nil, fmt.Errorf("%s %d renders %q", id, t, text)
			}
			for _, m := range found {
				versions[m[1]] = true
			}
		}
	}
	return versions, nil
}

func main() {
	if len(os.Args) != 3 {
		fmt.Fprintln(os.Stderr, "usage: reloade2e <compiled directory> <default language>")
		os.Exit(2)
	}
	var failed atomic.Bool
	reloader, err := translate.Watch(os.Args[1], os.Args[2], translate.WatchOptions{
		Interval: 10 * time.Millisecond,
		OnError:  func(err error) { fmt.Println("error:", err) },
	})
	if err != nil {
		fmt.Println("error:", err)
		os.Exit(1)
	}
	stop := make(chan os.Signal, 1)
	signal.Notify(stop, os.Interrupt, syscall.SIGTERM)
	done := make(chan struct{})
	var batches, reloads int64
	go func() {
		defer close(done)
		last, lastCatalog := "", (*translate.Catalog)(nil)
		for {
			select {
			case <-stop:
				return
			default:
			}
			c := reloader.Catalog()
			if c != lastCatalog {
				reloads++
				lastCatalog = c
			}
			versions, err := renderBatch(c)
			batches++
			switch {
			case err != nil:
				fmt.Println("mix:", err)
				failed.Store(true)
			case len(versions) != 1:
				fmt.Println("mix: versions", versions, "in one catalog of", c.Languages())
				failed.Store(true)
			default:
				for v := range versions {
					if v != last {
						fmt.Println("version", v)
						last = v
					}
				}
			}
			time.Sleep(100 * time.Microsecond)
		}
	}()
	<-done
	reloader.Close()
	fmt.Printf("rendered %d batches from %d catalogs\n", batches, reloads)
	if failed.Load() {
		os.Exit(1)
	}
}
