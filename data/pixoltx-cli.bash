# bash completion for pixoltx-cli
_pixoltx_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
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
    --filter)
        mapfile -t COMPREPLY < <(compgen -W "none laplace hipass find-edges sharpen edge-enhance color-emboss soften blur soften-less" -- "$cur")
        return ;;
    -W | --width | -H | --height | -q | --quality | --replace-name | --add-before | --add-after | \
        --watermark | --font | --font-size | --color | --transparency | --position | --reference | \
        -j | --jobs | --shard | --max-size | --also | --set-name)
        # a value of the user's own
        return ;;
    --files-from | --job | --save-job)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-o --output -W --width -H --height --keep-proportions
            --fixed-height --original-size -f --format -q --quality --tiff-compression
            --replace-name --add-before --add-after --existing --rotate --flip --mirror
            --no-auto-orient --strip --strip-location --filter --watermark --font --font-size
            --color --transparency --position --reference -j --jobs --quiet -r --recursive
            --files-from -0 --null --shard --json --dry-run --shrink-only --job --save-job -h --help
            --version --max-size --keep-if-smaller --also --set-name --srcset" -- "$cur")
        return
    fi
    # sources: image files and folders
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -X '!*.@(jpg|jpeg|gif|bmp|png|tiff|tif|ico|webp|avif|heic|heif|jxl|JPG|JPEG|GIF|BMP|PNG|TIFF|TIF|ICO|WEBP|AVIF|HEIC|HEIF|JXL)' -- "$cur"
        compgen -d -- "$cur")
}
complete -F _pixoltx_cli pixoltx-cli
