// Renders translations of a compiled directory for the end-to-end tests, one per request:
// "<language> <translation index> <argument>...", where an argument is i:<integer>,
// f:<float> or s:<text>. Each rendering is printed on a line of its own; a load error is
// printed and ends the program with status 1.
//
//	render <compiled directory> <default language> <request>...
package main

import (
	"fmt"
	"os"
	"strconv"
	"strings"

	"zavrin.dev/translate"
)

func main() {
	if len(os.Args) < 3 {
		fmt.Fprintln(os.Stderr, "usage: render <compiled directory> <default language> <request>...")
		os.Exit(2)
	}
	catalog, err := translate.Load(os.Args[1], os.Args[2])
	if err != nil {
		fmt.Println(err)
		os.Exit(1)
	}
	for _, request := range os.Args[3:] {
		fields := strings.Fields(request)
		if len(fields) < 2 {
			fmt.Println("bad request:", request)
			continue
		}
		lang, ok := catalog.Language(fields[0])
		id, err := strconv.ParseUint(fields[1], 10, 32)
		if !ok || err != nil {
			fmt.Println("bad request:", request)
			continue
		}
		var args []any
		for _, a := range fields[2:] {
			args = append(args, argument(a))
		}
		fmt.Println(lang.Text(translate.TransIndex(id), args...))
	}
}

func argument(a string) any {
	kind, value, _ := strings.Cut(a, ":")
	switch kind {
	case "i":
		n, _ := strconv.ParseInt(value, 10, 64)
		return n
	case "f":
		f, _ := strconv.ParseFloat(value, 64)
		return f
	}
	return value
}
