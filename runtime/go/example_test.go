package translate_test

import (
	"fmt"
	"log"
	"os"
	"path/filepath"
	"time"

	"zavrin.dev/translate"
)

// The numbers of two translation IDs of the test catalog (testdata/src), as the constants
// that zavrin generates give them: Main.Plain and Main.Count.
const (
	mainPlain translate.TransIndex = 0
	mainCount translate.TransIndex = 1
)

// exampleCopy copies the compiled test catalog into a new temporary directory.
func exampleCopy() string {
	dir, err := os.MkdirTemp("", "zavrin-example")
	if err != nil {
		log.Fatal(err)
	}
	entries, err := os.ReadDir("testdata/compiled")
	if err != nil {
		log.Fatal(err)
	}
	for _, e := range entries {
		data, err := os.ReadFile(filepath.Join("testdata/compiled", e.Name()))
		if err == nil {
			err = os.WriteFile(filepath.Join(dir, e.Name()), data, 0o644)
		}
		if err != nil {
			log.Fatal(err)
		}
	}
	return dir
}

func ExampleLoad() {
	catalog, err := translate.Load("testdata/compiled", "en")
	if err != nil {
		log.Fatal(err)
	}
	lang := catalog.Match("de-CH, fr;q=0.8")
	fmt.Println(lang.Identifier(), lang.Plural(mainCount, 3))
	// Output: de viele 3
}

// A damaged file of one language leaves that language out; the rest loads.
func ExampleLoadWith() {
	dir := exampleCopy()
	defer os.RemoveAll(dir)
	if err := os.WriteFile(filepath.Join(dir, "de.gtr"), []byte("GTR"), 0o644); err != nil {
		log.Fatal(err)
	}

	catalog, err := translate.LoadWith(dir, "en", translate.Options{Partial: true})
	if err != nil {
		log.Fatal(err) // the dictionary, the variables or the default language
	}
	for _, e := range catalog.LeftOut() {
		fmt.Printf("left out %s: %v\n", filepath.Base(e.File), e.Kind)
	}
	fmt.Println(catalog.Languages())
	at, _ := catalog.Language("de-AT")
	fmt.Println(at.Text(mainPlain), at.Plural(mainCount, 1), "from", at.Fallback().Identifier())
	// Output:
	// left out de.gtr: CorruptFile
	// [de-AT en fr]
	// Servus one from en
}

// A Reloader follows the directory that `zavrin -w` writes. Here a compiled file goes
// away, as when its language is deleted.
func ExampleWatch() {
	dir := exampleCopy()
	defer os.RemoveAll(dir)
	reloaded := make(chan *translate.Catalog, 1)
	reloader, err := translate.Watch(dir, "en", translate.WatchOptions{
		Interval: 10 * time.Millisecond, // the default is a second
		OnReload: func(c *translate.Catalog) { reloaded <- c },
		OnError:  func(err error) { log.Print(err) }, // the previous catalog stays in use
	})
	if err != nil {
		log.Fatal(err)
	}
	defer reloader.Close()
	// Each request takes the catalog once and renders from it.
	fmt.Println(reloader.Catalog().Languages(), reloader.Catalog().Match("de-AT").Text(mainPlain))

	if err := os.Remove(filepath.Join(dir, "de-AT.gtr")); err != nil {
		log.Fatal(err)
	}
	<-reloaded
	fmt.Println(reloader.Catalog().Languages(), reloader.Catalog().Match("de-AT").Text(mainPlain))
	// Output:
	// [de de-AT en fr] Servus
	// [de en fr] Hallo
}
