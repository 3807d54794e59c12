# bash completion for pixoltx-cli
_pixoltx_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    # --keep-dates=WHICH: bash splits the word at "=".
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD-2]} == --keep-dates ]]; then
        mapfile -t COMPREPLY < <(compgen -W "modified capture off" -- "$cur")
        return
    fi
    case $prev in
    -o | --output)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return ;;
    -f | --format)
        mapfile -t COMPREPLY < <(compgen -W "jpg jpeg gif bmp png tiff tif ico webp avif source" -- "$cur")
        return ;;
    --tiff-compression)
        mapfile -t COMPREPLY < <(compgen -W "lzw ccitt3 ccitt4 rle none" -- "$cur")
        return ;;
    --existing)
        mapfile -t COMPREPLY < <(compgen -W "overwrite rename skip" -- "$cur")
        return ;;
    --rotate)
        mapfile -t COMPREPLY < <(compgen -W "0 90 180 270" -- "$cur")
        return ;;
    --mode)
        mapfile -t COMPREPLY < <(compgen -W "fit fill pad" -- "$cur")
        return ;;
    --anchor)
        mapfile -t COMPREPLY < <(compgen -W "centre top bottom left right top-left top-right bottom-left bottom-right attention" -- "$cur")
        return ;;
    --pad-color)
        mapfile -t COMPREPLY < <(compgen -W "transparent ffffff 000000" -- "$cur")
        return ;;
    --logo-anchor)
        mapfile -t COMPREPLY < <(compgen -W "centre top bottom left right top-left top-right bottom-left bottom-right" -- "$cur")
        return ;;
    --filter)
        mapfile -t COMPREPLY < <(compgen -W "none laplace hipass find-edges sharpen edge-enhance color-emboss soften blur soften-less" -- "$cur")
        return ;;
    -W | --width | -H | --height | -q | --quality | --replace-name | --add-before | --add-after | \
        --name | \
        --watermark | --font | --font-size | --color | --transparency | --position | --reference | \
        --logo-opacity | --logo-width | --logo-offset | --logo-reference | -j | --jobs | --shard | \
        --percent | --long-edge | --short-edge | --max-megapixels | --max-size | --also | --set-name)
        # a value of the user's own
        return ;;
    --preset)
        # the presets the window saved, by name (NAME.json beside the settings)
        local dir=${XDG_CONFIG_HOME:-$HOME/.config}/"Quorna Software"/presets names=() f
        for f in "$dir"/*.json; do
            [[ -f $f ]] || continue
            f=${f##*/}
            [[ $f == .* ]] || names+=("${f%.json}")
        done
        local IFS=$'\n'
        mapfile -t COMPREPLY < <(compgen -W "${names[*]}" -- "$cur")
        # a name with blanks stays one word on the line
        for f in "${!COMPREPLY[@]}"; do printf -v 'COMPREPLY[f]' %q "${COMPREPLY[f]}"; done
        return ;;
    --files-from | --job | --save-job | --logo)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-o --output -W --width -H --height --keep-proportions
            --fixed-height --original-size -f --format -q --quality --tiff-compression
            --replace-name --add-before --add-after --name --existing --keep-dates
            --keep-dates=capture --rotate --flip --mirror
            --no-auto-orient --strip --strip-location --first-frame --filter --watermark --font --font-size
            --color --transparency --position --reference --logo --logo-opacity --logo-width
            --logo-anchor --logo-offset --logo-reference -j --jobs --quiet -r --recursive
            --files-from -0 --null --shard --json --dry-run --shrink-only --mode --anchor --pad-color
            --percent --long-edge --short-edge --max-megapixels --job --preset --save-job -h --help
            --version --max-size --keep-if-smaller --also --set-name --srcset" -- "$cur")
        return
    fi
    # sources: image files and folders
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -X '!*.@(jpg|jpeg|gif|bmp|png|tiff|tif|ico|webp|avif|heic|heif|jxl|JPG|JPEG|GIF|BMP|PNG|TIFF|TIF|ICO|WEBP|AVIF|HEIC|HEIF|JXL)' -- "$cur"
        compgen -d -- "$cur")
}
complete -F _pixoltx_cli pixoltx-cli
