/*
 * Fills the editor's command catalogue, in which each entry's id equals its index, alongside a
 * display name and a handler. Entries with a null handler name commands that have no action here.
 * Entries 4 and 5 point at Command_DoNothing, so running them from a list does nothing.
 */
#include "editor/EditorCommandTable.h"

#include "editor/EditorCommands.h"

// The array length is fixed by kEditorCommandCount (24), so a new entry needs that constant raised
// as well, and its id must equal its index.
const EditorCommand EditorCommandTable[kEditorCommandCount] = {
    {0, "Do Nothing", nullptr},
    {1, "INTERNAL Destroy GameObject", &Command_DestroyGameObject},
    {2, "INTERNAL Rename Selected GameObject", &Command_RenameSelectedGameObject},
    {3, "Refresh GameObject List", &Command_RefreshGameObjectList},
    {4, "INTERNAL Select GameObject", &Command_DoNothing},
    {5, "INTERNAL Move Transform Widget To Selected Object", &Command_DoNothing},
    {6, "INTERNAL Make New Game Object", &Command_MakeNewGameObject},
    {7, "Refresh GameObject Components", &Command_RefreshGameObjectComponents},
    {8, "INTERNAL Remove Component Node", &Command_RemoveComponentNode},
    {9, "INTERNAL Destroy Component", &Command_DestroyComponent},
    {10, "INTERNAL Open Module", &Command_OpenModule},
    {11, "INTERNAL Set Window To Top", &Command_SetWindowToTop},
    {12, "INTERNAL Rebuild State Lists", &Command_RebuildStateLists},
    {13, "INTERNAL Add Scripts", &Command_AddScripts},
    {14, "INTERNAL Show Message Box", &Command_ShowMessageBox},
    {15, "Save Map", nullptr},
    {16, "Load Map", nullptr},
    {17, "Save Map As", nullptr},
    {18, "Make Temporary Texture", nullptr},
    {19, "Create Blank Object", &Command_CreateBlankObject},
    {20, "Open Command Window", nullptr},
    {21, "Destroy Selected Game Objects", &Command_DestroySelectedGameObjects},
    {22, "Duplicate Selected Game Objects", &Command_DuplicateSelectedGameObjects},
    {23, "Rename Selected Game Objects", nullptr},
};
